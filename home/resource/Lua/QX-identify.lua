-- The id command's script: names the current knot or link from the knot table by its HOMFLY-PT
-- polynomial. poly.txt (in the resource folder, made from the table files and checked against
-- Regina by scripts/make_knot_polynomials.py) keys each polynomial, as the homfly command prints it
-- with single blanks, to the names that have it: '*' marks the mirror image of the table's knot,
-- a link is keyed in every orientation of its components, and where the polynomial cannot decide
-- (a connected sum with the same polynomial, a chiral knot with its mirror's) the names say so.
-- The polynomial as the homfly command prints it, or nil and the reports the command made in its
-- place (a refusal of the HOMFLY program, a diagram too large for it), which are shown as they are.
local function polynomial_now()
  captureQX("homfly legacy")
  local lines = mlcaptureQX("homfly")
  captureQX("homfly legacy")
  local words, reports = {}, {}
  for _, line in ipairs(lines or {}) do
    if line[1] == "***" then
      reports[#reports + 1] = table.concat(line, " ", 2)
    else
      for _, w in ipairs(line) do words[#words + 1] = w end
    end
  end
  if #reports > 0 then return nil, reports end
  return table.concat(words, " ")
end

local function names_of(key)
  local f = io.open(qxhome_path .. "/resource/poly.txt", "r")
  if not f then
    echoQX(" *** couldn't open polynomial file `" .. qxhome_path .. "/resource/poly.txt'")
    return nil
  end
  local found
  for line in f:lines() do
    local fields = {}
    for field in line:gmatch("[^|,]+") do fields[#fields + 1] = field end
    if fields[1] == key then
      found = {}
      for i = 2, #fields do found[#found + 1] = fields[i] end
    end
  end
  f:close()
  return found
end

-- "link" for more than one component, as the info command counts them.
local function knot_or_link()
  local first = lcaptureQX("info")
  return first and (tonumber(first[1]) or 1) > 1 and "link" or "knot"
end

local key, reports = polynomial_now()
local what = knot_or_link()
if not key then
  for _, text in ipairs(reports) do echoQX(" *** " .. text) end
  echoQX(" *** could not compute the HOMFLY-PT polynomial, so the knot is not identified")
elseif key == "" then
  echoQX(" *** no HOMFLY-PT polynomial to identify the knot by")
else
  local names = names_of(key)
  if names and #names > 0 then
    echoQX(what .. " is " .. table.concat(names, " or "))
  else
    echoQX(what .. " is not in the table (HOMFLY-PT " .. key .. ")")
  end
end
