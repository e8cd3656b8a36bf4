-- "homfly az": the polynomial on one line between "@" signs, the output settings left as they were.
captureQX(zovaru.homflyCommand .. " legacy")
executeQX_orig(zovaru.homflyCommand .. " option push")
executeQX_orig(zovaru.homflyCommand .. " option oneline")
executeQX_orig(zovaru.homflyCommand)
executeQX_orig(zovaru.homflyCommand .. " option pop")
captureQX(zovaru.homflyCommand .. " legacy")
