-- The pdfout command's script: writes the view as EPS with psout under a scratch name and converts
-- it with the program set by `pdfout -path' (eps2pdfConverter; without one, ps2pdf found on PATH)
-- into eps2pdfScratch, which pdfout then installs as eps2pdfFilename through the program's output
-- routine. The globals arrive as strings set by the program. Run without a scratch name (by hand),
-- the script writes eps2pdfFilename itself through io.open, which goes through the same routine.
-- The converter runs through the shell only on scratch names and its own path, each
-- single-quoted; the PDF name the user gave never reaches a shell or a command line.

local function shell_quote(text)
  return "'" .. (text:gsub("'", "'\\''")) .. "'"
end

local function remove_quietly(name)
  if name then os.remove(name) end
end

local function file_size(name)
  local f = io.open(name, "rb")
  if not f then return 0 end
  local size = f:seek("end")
  f:close()
  return size or 0
end

-- Without a path of the user's, ghostscript's ps2pdf serves when it is on the search path.
local function find_on_path(program)
  for dir in (os.getenv("PATH") or ""):gmatch("[^:]+") do
    local candidate = dir .. "/" .. program
    local f = io.open(candidate, "rb")
    if f then
      f:close()
      return candidate
    end
  end
  return nil
end

local converter = eps2pdfConverter
if converter == nil or converter == "" or converter == "not set" then
  converter = find_on_path("ps2pdf")
end
if converter == nil then
  error("pdfout: no converter: install ghostscript (ps2pdf) or set one with `pdfout -path /path/to/converter'", 0)
  return
end
if type(eps2pdfFilename) ~= "string" or eps2pdfFilename == "" then
  error("pdfout: no PDF file name", 0)
  return
end

-- A scratch name of the program's (in its private scratch folder), else one os.tmpname makes
-- (mode 0600) so no one else takes the name; psout gets the name on a command line only when it
-- holds no character that line would read.
local scratch = type(eps2pdfScratch) == "string" and eps2pdfScratch ~= "" and eps2pdfScratch or nil
local base, eps, pdf
if scratch then
  eps, pdf = scratch:gsub("%.pdf$", "") .. ".eps", scratch
else
  base = os.tmpname()
  eps, pdf = base .. ".eps", base .. ".pdf"
end
if not eps:match("^[%w%._/%-]+$") then
  remove_quietly(base)
  error("pdfout: the scratch folder's name can't be used on a command line", 0)
  return
end
executeQX("psout " .. eps)
if file_size(eps) == 0 then
  -- psout said why (an empty knot, a zero range, a file it could not open).
  remove_quietly(eps)
  remove_quietly(base)
  return
end

-- ghostscript's ps2pdf (and gs-based converters) crop the page to the EPS bounding box with
-- -dEPSCrop; epstopdf does so by itself and names its output with --outfile.
local command
if converter:match("epstopdf[^/]*$") then
  command = shell_quote(converter) .. " --outfile=" .. shell_quote(pdf) .. " " .. shell_quote(eps)
else
  command = shell_quote(converter) .. " -dEPSCrop " .. shell_quote(eps) .. " " .. shell_quote(pdf)
end
local ran = os.execute(command)
remove_quietly(eps)
if not ran or file_size(pdf) == 0 then
  remove_quietly(pdf)
  remove_quietly(base)
  error("pdfout: the converter `" .. converter .. "' failed", 0)
  return
end
if scratch then
  return  -- pdfout installs it
end
-- By hand: the PDF is copied in through io.open, whose writes and close are checked.
local input, output = io.open(pdf, "rb"), io.open(eps2pdfFilename, "wb")
local written = input and output and output:write(input:read("a")) ~= nil
if input then input:close() end
if output then written = output:close() and written end
remove_quietly(pdf)
remove_quietly(base)
if not written then
  error("pdfout: couldn't write `" .. eps2pdfFilename .. "'", 0)
end
