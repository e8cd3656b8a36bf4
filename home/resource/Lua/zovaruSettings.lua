-- Settings of the HOMFLY-PT scripts, run in the "zovaru" machine before each of them. The
-- polynomial comes from the outside HOMFLY-PT program through the homfly command's pipe; these
-- scripts choose the form in which it is printed.
zovaru = zovaru or {}
zovaru.homflyCommand = "homfly"

-- Runs the homfly command with the words given (a table) through the pipe, switching the pipe on
-- for that one command: its switch messages are captured, the command's own output is shown.
function zovaru.throughPipe(words)
  local line = zovaru.homflyCommand
  for _, w in ipairs(words) do
    local q = qxQuoteWord(w)
    if not q then
      echoQX("!a word with a double quote can't be passed on")
      return
    end
    line = line .. " " .. q
  end
  captureQX(zovaru.homflyCommand .. " legacy")
  executeQX_orig(line)
  captureQX(zovaru.homflyCommand .. " legacy")
end
