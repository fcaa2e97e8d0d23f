// The share link: the program and its name in the link's fragment, never sent anywhere.
// Version 1 is "#v1=" and the base64url text of the raw DEFLATE of a JSON object
// { "name": NAME, "text": PROGRAM }; "&run" after it asks the page to run the program.
// A later version gets a new number, and this reader keeps reading v1.

async function transform(bytes, stream) {
  const out = new Response(new Blob([bytes]).stream().pipeThrough(stream));
  return new Uint8Array(await out.arrayBuffer());
}

function toBase64Url(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function fromBase64Url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text)) throw new Error('it holds characters no share link has');
  const plain = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  const bytes = new Uint8Array(plain.length);
  for (let i = 0; i < plain.length; i++) bytes[i] = plain.charCodeAt(i);
  return bytes;
}

export async function shareFragment(name, text) {
  const json = new TextEncoder().encode(JSON.stringify({ name, text }));
  return `#v1=${toBase64Url(await transform(json, new CompressionStream('deflate-raw')))}`;
}

// What a fragment holds: null when it is no share link, { error } when it is a broken one,
// else { name, text, run }.
export async function readFragment(fragment) {
  const match = /^#v(\d+)=([^&]*)((?:&[a-z]+)*)$/.exec(fragment);
  if (!fragment.startsWith('#v')) return null;
  if (!match) return { error: 'the share link is broken: it is not of the form #v1=...' };
  if (match[1] !== '1') return { error: `the share link is of version ${match[1]}, which this page cannot read` };
  try {
    const json = new TextDecoder().decode(await transform(fromBase64Url(match[2]), new DecompressionStream('deflate-raw')));
    const value = JSON.parse(json);
    if (typeof value !== 'object' || value === null || typeof value.text !== 'string') throw new Error('it holds no program');
    const name = typeof value.name === 'string' && value.name !== '' ? value.name : 'prog.bas';
    return { name, text: value.text, run: match[3].split('&').includes('run') };
  } catch (failure) {
    return { error: `the share link is broken: ${failure && failure.message ? failure.message : failure}` };
  }
}
