-- The lximgout command's script: renders the view with imtile in N x N window-sized tiles to a
-- scratch PPM, converts it with the program set by `lximgout -path' to luxoImageHeight pixels at
-- luxoImageDPI, and puts the result at luxoFilename. The globals arrive as strings. No value the
-- user gave is composed into a command line: the converter runs from an argument vector
-- (runProgramQX) and the file name is used only by os.rename and io.open.
local tiles = tonumber(luxoNumTiles)
local height = tonumber(luxoImageHeight)
local dpi = tonumber(luxoImageDPI)
if not tiles or tiles ~= math.floor(tiles) or tiles < 1 then
  error("lximgout: the number of tiles must be a positive integer", 0)
  return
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

-- The scratch names are made by the program in its private folder; imtile gets one only when it
-- holds no character the command line would read.
local base = scratchNameQX()
local ppm, png = base .. ".ppm", base .. ".png"
if not ppm:match("^[%w%._/%-]+$") then
  remove_quietly(base)
  error("lximgout: the scratch folder's name can't be used on a command line", 0)
  return
end
executeQX(string.format("imtile %s %d %d", ppm, tiles, tiles))
if file_size(ppm) == 0 then
  -- Nothing rendered (no graphics, or imtile refused and said why).
  remove_quietly(ppm)
  remove_quietly(base)
  return
end
if not height or height ~= math.floor(height) or height < 1 then
  remove_quietly(ppm)
  remove_quietly(base)
  error("lximgout: the image height must be a positive integer", 0)
end
if convertPath == nil or convertPath == "" or convertPath == "not set" then
  remove_quietly(ppm)
  remove_quietly(base)
  error("lximgout: no converter, set it with `lximgout -path /path/to/convert'", 0)
  return
end
local converted = runProgramQX(convertPath, ppm, "-resize", "x" .. string.format("%d", height),
                               "-units", "PixelsPerInch", "-density", string.format("%d", dpi or 72), png)
remove_quietly(ppm)
if not converted or file_size(png) == 0 then
  remove_quietly(png)
  remove_quietly(base)
  error("lximgout: the converter `" .. convertPath .. "' failed", 0)
  return
end
-- The scratch folder may lie on another file system: then the bytes are copied.
local moved = os.rename(png, luxoFilename)
if not moved then
  local input, output = io.open(png, "rb"), io.open(luxoFilename, "wb")
  if input and output then
    output:write(input:read("a"))
    moved = true
  end
  if input then input:close() end
  if output then output:close() end
  remove_quietly(png)
end
remove_quietly(base)
if moved then
  echoQX("image written to file `" .. luxoFilename .. "'\n")
else
  error("lximgout: couldn't write `" .. luxoFilename .. "'", 0)
end
