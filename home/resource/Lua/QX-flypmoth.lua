-- The homfly command's default script: the words of the command (table `arg`) go to the pipe,
-- so settings, projections and files behave as there and the polynomial prints as the pipe
-- prints it.
local words = {}
for i = 1, #arg do words[i] = arg[i] end
zovaru.throughPipe(words)
