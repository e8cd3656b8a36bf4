-- Run in every new Lua machine after the program functions are registered: small helpers the
-- program's own scripts share. Keep it free of output, so a new machine starts quietly.

-- Runs a command line and returns every line it printed, as one text with line feeds.
function qxCaptureAll(command)
  local lines = mlcaptureQX(command)
  local out = {}
  if lines then
    for _, words in ipairs(lines) do out[#out + 1] = table.concat(words, " ") end
  end
  return table.concat(out, "\n")
end

-- A word as the command language reads it back: quoted when it holds a blank or a separator.
function qxQuoteWord(word)
  if word:find('"', 1, true) then return nil end
  if word == "" or word:find("[%s;%%]") then return '"' .. word .. '"' end
  return word
end
