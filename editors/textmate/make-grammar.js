#!/usr/bin/env node
// Writes the TextMate grammar of VORN BASIC, vornbasic.tmLanguage.json, here and into the VS Code
// extension (editors/vscode/syntaxes/). With --check it writes nothing and exits 1 when either
// file differs from what it would write.
//
// Each line of VORN BASIC is read by its first word, and each statement reads its pieces in a
// fixed order, so the grammar is one pattern per statement that takes the whole line, every
// piece a capture. The patterns are built here from small parts, so that the capture numbers
// follow from the order of the parts. They follow the Vim syntax file
// (editors/vim/syntax/vornbasic.vim) step by step; the tests compare the two character by
// character.
'use strict';

const fs = require('fs');
const path = require('path');

// The scope of each class of piece; the classes are the Vim groups without their prefix.
const scopes = {
  PassedOver: 'comment.line.passed-over.vornbasic',
  Label: 'entity.name.label.vornbasic',
  LabelRef: 'variable.other.label.vornbasic',
  Declare: 'storage.type.vornbasic',
  Statement: 'keyword.other.statement.vornbasic',
  Conditional: 'keyword.control.conditional.vornbasic',
  Jump: 'keyword.control.jump.vornbasic',
  DeclName: 'entity.name.variable.vornbasic',
  Name: 'variable.other.vornbasic',
  Number: 'constant.numeric.vornbasic',
  Text: 'string.quoted.double.vornbasic',
  Assign: 'keyword.operator.assignment.vornbasic',
  Operator: 'keyword.operator.arithmetic.vornbasic',
  Relation: 'keyword.operator.comparison.vornbasic',
  Terminator: 'punctuation.terminator.statement.vornbasic',
  OperatorUnknown: 'invalid.illegal.operator.vornbasic',
  RelationUnknown: 'invalid.illegal.relation.vornbasic',
  TrailingBlank: 'invalid.illegal.trailing-blank.vornbasic',
};

// A part is a regular expression and the classes of its captures, in the order they open.
const raw = (re) => ({ re, classes: [] });
const cap = (re, cls) => ({ re: `(${re})`, classes: [cls] });
const seq = (...parts) => ({
  re: parts.map((p) => p.re).join(''),
  classes: parts.flatMap((p) => p.classes),
});
const opt = (...parts) => {
  const s = seq(...parts);
  return { re: `(?:${s.re})?`, classes: s.classes };
};
const alt = (...parts) => ({
  re: `(?:${parts.map((p) => p.re).join('|')})`,
  classes: parts.flatMap((p) => p.classes),
});

// The tokenizer hands each line over with its line end, so every class that could take a
// line end leaves it out.
const nonBlank = '[^ \\n]';
// A piece that runs up to DELIM: its first character is taken whatever it is, and the blanks
// in front of DELIM are left for the trailing-blank part.
const core = (delim) => `${nonBlank}(?:[^${delim}\\n]*[^ ${delim}\\n])?`;
const zeroCore = (delim) => `0(?:[^${delim}\\n]*[^ ${delim}\\n])?`;
// A statement word: followed by blanks, which the next piece skips, or by the line's end.
const word = (re, cls) => cap(`${re}(?: +|$)`, cls);
const lineStart = raw('^ *');
const trailingBlank = opt(cap(' +', 'TrailingBlank'));
const terminator = opt(cap(';', 'Terminator'), cap('.*', 'PassedOver'));
// A piece up to ";" and the rest of the line.
const tail = (cls) => seq(cap(core(';'), cls), trailingBlank, terminator);
// A name or, by the 0 rule, a literal, up to ";".
const value = seq(
  alt(cap(zeroCore(';'), 'Number'), cap(core(';'), 'Name')),
  trailingBlank,
  terminator,
);
// Below "0": what ends the first operand of let (the line end excepted).
const belowZero = '\\x00-\\x09\\x0b-\\x2f';

const statements = {
  declaration: seq(lineStart, word('(?:var|defchar|defint)', 'Declare'), opt(tail('DeclName'))),
  let: seq(
    lineStart,
    word('let', 'Statement'),
    opt(
      cap(core('='), 'Name'),
      trailingBlank,
      opt(
        cap('= *', 'Assign'),
        opt(
          alt(cap('0[^\\x00-\\x2f;]*', 'Number'), cap(`${nonBlank}[^\\x00-\\x2f;]*`, 'Name')),
          opt(
            alt(
              seq(cap(';', 'Terminator'), cap('.*', 'PassedOver')),
              seq(
                alt(cap('[+-] *', 'Operator'), cap(`[${belowZero}] *`, 'OperatorUnknown')),
                opt(value),
              ),
            ),
          ),
        ),
      ),
    ),
  ),
  'let.b': seq(
    lineStart,
    word('let\\.b', 'Statement'),
    opt(cap(core('='), 'Name'), trailingBlank, opt(cap('= *', 'Assign'), opt(value))),
  ),
  print: seq(
    lineStart,
    word('print', 'Statement'),
    opt(
      alt(cap('"(?:[^;\\n]*[^ ;\\n])?', 'Text'), cap(core(';'), 'Name')),
      trailingBlank,
      terminator,
    ),
  ),
  'print.b': seq(lineStart, word('print\\.b', 'Statement'), opt(tail('Name'))),
  'goto and gosub': seq(lineStart, word('(?:goto|gosub)', 'Jump'), opt(tail('LabelRef'))),
  'return, end and stop': seq(
    lineStart,
    word('(?:return|end|stop)', 'Jump'),
    cap('.*', 'PassedOver'),
  ),
  if: seq(
    lineStart,
    word('if(?:\\.b)?', 'Conditional'),
    opt(
      cap(core('.'), 'Name'),
      trailingBlank,
      opt(
        alt(
          cap('\\. *(?:<>|<=|>=|[=<>])(?:\\. *|$)', 'Relation'),
          cap(`\\. *${nonBlank}[^.\\n]*(?:\\. *)?`, 'RelationUnknown'),
        ),
        opt(
          alt(cap('0[^ \\n]* *', 'Number'), cap('[^ \\n]+ *', 'Name')),
          opt(
            alt(
              seq(word('(?:goto|gosub)', 'Jump'), opt(tail('LabelRef'))),
              cap('.+', 'PassedOver'),
            ),
          ),
        ),
      ),
    ),
  ),
  // A first word that ends with ":" within its first 80 characters.
  label: seq(
    lineStart,
    cap('(?:[^ \\n]{0,79}:(?= |$)|[^ \\n]{79}:)', 'Label'),
    cap('.*', 'PassedOver'),
  ),
  // Any other line: vornc passes over it. It comes last, so that it takes only what no
  // pattern above takes.
  'passed over': cap('^.*', 'PassedOver'),
};

// A first line that only VORN BASIC writes (the rule of the Vim filetype detection, for one line).
const firstLineMatch =
  '^ *(?:(?:var|defchar|defint) [^;]*;|let(?:\\.b)? [^=;]*=[^;]*;|print\\.b [^;]*;|' +
  '(?:goto|gosub) [^;]*;|if(?:\\.b)? [^.]*\\.(?:=|<|>|<=|>=|<>)\\.[^ ]* +(?:goto|gosub) )';

// The grammar as a JSON object.
function grammar() {
  return {
    $schema: 'https://raw.githubusercontent.com/martinring/tmlanguage/master/tmlanguage.json',
    name: 'VORN BASIC',
    scopeName: 'source.vornbasic',
    fileTypes: ['vbas'],
    firstLineMatch,
    comment: 'Generated by editors/textmate/make-grammar.js; edit that file, not this one.',
    patterns: Object.entries(statements).map(([name, part]) => {
      const captures = {};
      part.classes.forEach((cls, i) => {
        captures[String(i + 1)] = { name: scopes[cls] };
      });
      return { comment: name, match: part.re, captures };
    }),
  };
}

const outputs = [
  path.join(__dirname, 'vornbasic.tmLanguage.json'),
  path.join(__dirname, '..', 'vscode', 'syntaxes', 'vornbasic.tmLanguage.json'),
];

function main() {
  const text = JSON.stringify(grammar(), null, 2) + '\n';
  const check = process.argv.includes('--check');
  let stale = 0;
  for (const file of outputs) {
    if (check) {
      const now = fs.existsSync(file) ? fs.readFileSync(file, 'utf8') : '';
      if (now !== text) {
        console.error(`${file}: not what make-grammar.js writes; run node editors/textmate/make-grammar.js`);
        stale += 1;
      }
    } else {
      fs.mkdirSync(path.dirname(file), { recursive: true });
      fs.writeFileSync(file + '.tmp', text);
      fs.renameSync(file + '.tmp', file);
    }
  }
  process.exit(stale === 0 ? 0 : 1);
}

module.exports = { scopes };
if (require.main === module) main();
