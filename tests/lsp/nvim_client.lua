-- Neovim's own language-server client on vornls, set up as docs/EDITORS.md shows for Neovim
-- 0.7: a FileType autocommand starts the server for VORN BASIC buffers. Opens the file given
-- on the command line, waits for the diagnostics, asks for a hover and for the fix of the first
-- finding, applies it, stops the server, and writes what it saw to $VORNLS_OUT.
local server = os.getenv('VORNLS')
local out = os.getenv('VORNLS_OUT')
local lines = {}
local exit_code = nil

-- The setup of docs/EDITORS.md, with the server's path from the environment.
vim.api.nvim_create_autocmd('FileType', {
  pattern = 'vornbasic',
  callback = function(args)
    -- A second FileType event for the buffer (a second copy of the Vim files) starts no second client.
    for _, running in pairs(vim.lsp.buf_get_clients(args.buf)) do
      if running.name == 'vornls' then return end
    end
    local client = vim.lsp.start_client({
      name = 'vornls',
      cmd = { server },
      root_dir = vim.fn.fnamemodify(args.file, ':p:h'),
      on_exit = function(code) exit_code = code end,
    })
    vim.lsp.buf_attach_client(args.buf, client)
  end,
})

local function finish()
  vim.fn.writefile(lines, out)
  vim.cmd('qa!')
end

vim.cmd('edit ' .. vim.fn.fnameescape(vim.fn.argv(0)))
table.insert(lines, 'filetype ' .. vim.bo.filetype)
if not vim.wait(10000, function() return #vim.diagnostic.get(0) > 0 end, 20) then
  table.insert(lines, 'no diagnostics came')
  return finish()
end
table.insert(lines, 'clients ' .. #vim.tbl_keys(vim.lsp.buf_get_clients(0)))
for _, d in ipairs(vim.diagnostic.get(0)) do
  local code = d.code or (d.user_data and d.user_data.lsp and d.user_data.lsp.code) or ''
  table.insert(lines, string.format('diagnostic %d:%d-%d:%d %s %s: %s', d.lnum, d.col, d.end_lnum, d.end_col,
    vim.diagnostic.severity[d.severity], code, d.message))
end

local function request(method, params)
  local responses = vim.lsp.buf_request_sync(0, method, params, 5000) or {}
  for _, response in pairs(responses) do return response.result end
end

local document = { uri = vim.uri_from_bufnr(0) }
local hover = request('textDocument/hover', { textDocument = document, position = { line = 2, character = 5 } })
table.insert(lines, 'hover ' .. (hover and hover.contents.value:gsub('\n', ' | ') or 'none'))
local definition = request('textDocument/definition', { textDocument = document, position = { line = 4, character = 6 } })
for _, location in ipairs(definition or {}) do
  table.insert(lines, string.format('definition %d:%d', location.range.start.line, location.range.start.character))
end

local actions = request('textDocument/codeAction', {
  textDocument = document,
  range = { start = { line = 1, character = 0 }, ['end'] = { line = 1, character = 0 } },
  context = { diagnostics = {} },
}) or {}
for _, action in ipairs(actions) do
  table.insert(lines, 'action ' .. action.title)
  vim.lsp.util.apply_workspace_edit(action.edit, 'utf-16')
end
table.insert(lines, 'line 2 now ' .. vim.api.nvim_buf_get_lines(0, 1, 2, false)[1])
-- The change goes to the server, which publishes the diagnostics anew.
vim.wait(10000, function() return #vim.diagnostic.get(0) == 1 end, 20)
table.insert(lines, 'diagnostics after the fix ' .. #vim.diagnostic.get(0))

vim.lsp.stop_client(vim.lsp.get_active_clients())
vim.wait(10000, function() return exit_code ~= nil end, 20)
table.insert(lines, 'server exit ' .. tostring(exit_code))
finish()
