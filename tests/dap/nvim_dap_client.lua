-- The Neovim set-up of docs/DEBUGGER.md, run in Neovim: its Lua block (in $DAP_SETUP) is run
-- with a stand-in for nvim-dap's module, which keeps the adapter and the configuration it is
-- given. Then this file does what nvim-dap does with them for the open buffer: it starts the
-- adapter's command through libuv, as nvim-dap does, sends the configuration as the launch
-- request (with ${file} filled in), a breakpoint at the cursor's line, and goes through a
-- session to the program's end. What it saw goes to $DAP_OUT, one line a step.
local out = os.getenv('DAP_OUT')
local lines = {}

local function finish()
  vim.fn.writefile(lines, out)
  vim.cmd('qa!')
end

local function note(text) table.insert(lines, text) end

-- The stand-in for require('dap'): the two tables that the set-up fills.
package.loaded['dap'] = { adapters = {}, configurations = {} }
dofile(os.getenv('DAP_SETUP'))
local dap = package.loaded['dap']

vim.cmd('edit ' .. vim.fn.fnameescape(vim.fn.argv(0)))
local filetype = vim.bo.filetype
note('filetype ' .. filetype)
local adapter = dap.adapters[filetype]
local config = (dap.configurations[filetype] or {})[1]
if adapter == nil or config == nil then
  note('no adapter or configuration for ' .. filetype)
  return finish()
end
note(string.format('adapter %s %s %s', adapter.type, adapter.command, table.concat(adapter.args or {}, ' ')))

-- The configuration as nvim-dap sends it: ${file} is the buffer's path.
local launch = vim.deepcopy(config)
for key, value in pairs(launch) do
  if type(value) == 'string' then launch[key] = value:gsub('%${file}', vim.fn.expand('%:p')) end
end

local stdin, stdout = vim.loop.new_pipe(false), vim.loop.new_pipe(false)
local status
local handle = vim.loop.spawn(adapter.command, { args = adapter.args, stdio = { stdin, stdout, nil } },
  function(code) status = code end)
if handle == nil then
  note('the adapter did not start')
  return finish()
end

-- The adapter's messages, cut from the stream by their Content-Length.
local pending, messages = '', {}
stdout:read_start(function(_, chunk)
  if chunk == nil then return end
  pending = pending .. chunk
  while true do
    local header_end = pending:find('\r\n\r\n', 1, true)
    if header_end == nil then return end
    local length = tonumber(pending:sub(1, header_end):match('Content%-Length: *(%d+)'))
    if #pending < header_end + 3 + length then return end
    table.insert(messages, pending:sub(header_end + 4, header_end + 3 + length))
    pending = pending:sub(header_end + 4 + length)
  end
end)

local seq = 0
local function send(command, arguments)
  seq = seq + 1
  local body = vim.json.encode({ seq = seq, type = 'request', command = command, arguments = arguments })
  stdin:write('Content-Length: ' .. #body .. '\r\n\r\n' .. body)
  return seq
end

-- Waits for the message that test accepts, passing over the others; nil after 10 s.
local seen = 0
local function await(test)
  local found
  vim.wait(10000, function()
    while seen < #messages do
      seen = seen + 1
      local message = vim.json.decode(messages[seen])
      if test(message) then
        found = message
        return true
      end
    end
    return false
  end, 10)
  return found
end
local function response(request)
  local message = await(function(m) return m.type == 'response' and m.request_seq == request end)
  if message == nil then note('no response to request ' .. request) end
  return message
end
local function event(name)
  local message = await(function(m) return m.type == 'event' and m.event == name end)
  note(message and ('event ' .. name) or ('no ' .. name .. ' event'))
  return message
end

local empty = vim.empty_dict()
local capabilities = response(send('initialize', { clientID = 'neovim', adapterID = filetype, pathFormat = 'path',
  linesStartAt1 = true, columnsStartAt1 = true, supportsRunInTerminalRequest = false }))
if capabilities == nil then return finish() end
note('supportsStepBack ' .. tostring(capabilities.body.supportsStepBack))
local launched = response(send(config.request, launch))
note('launch ' .. tostring(launched and launched.success))
event('initialized')

-- toggle_breakpoint() on line 12, the body of the gosub add.
vim.api.nvim_win_set_cursor(0, { 12, 0 })
local placed = response(send('setBreakpoints', { source = { path = vim.fn.expand('%:p') },
  breakpoints = { { line = vim.api.nvim_win_get_cursor(0)[1] } } }))
note('breakpoint verified ' .. tostring(placed and placed.body.breakpoints[1].verified))
response(send('configurationDone', empty))
local stopped = event('stopped')
if stopped == nil then return finish() end
note('reason ' .. stopped.body.reason)
local trace = response(send('stackTrace', { threadId = 1 }))
for _, frame in ipairs(trace and trace.body.stackFrames or {}) do note('frame ' .. frame.name .. ' ' .. frame.line) end
local value = response(send('evaluate', { expression = 'print/x count', context = 'repl', frameId = 1 }))
note('print/x count = ' .. tostring(value and value.body.result))

-- step_back(), then continue() to the end.
response(send('stepBack', { threadId = 1 }))
event('stopped')
local back = response(send('stackTrace', { threadId = 1 }))
note('back at ' .. tostring(back and back.body.stackFrames[1].name))
response(send('setBreakpoints', { source = { path = vim.fn.expand('%:p') }, breakpoints = {} }))
response(send('continue', { threadId = 1 }))
local output = event('output')
note('output ' .. (output and output.body.output:gsub('\n', '\\n') or ''))
local exited = event('exited')
note('exit code ' .. tostring(exited and exited.body.exitCode))
event('terminated')
local disconnected = response(send('disconnect', { terminateDebuggee = true }))
note('disconnect ' .. tostring(disconnected and disconnected.success))
vim.wait(10000, function() return status ~= nil end, 10)
note('adapter exit status ' .. tostring(status))
finish()
