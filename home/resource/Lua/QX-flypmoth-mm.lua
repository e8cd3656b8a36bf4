-- "homfly mm": the polynomial in Mathematica's form, the output settings left as they were.
captureQX(zovaru.homflyCommand .. " legacy")
executeQX_orig(zovaru.homflyCommand .. " option push")
executeQX_orig(zovaru.homflyCommand .. " option mathematica")
executeQX_orig(zovaru.homflyCommand)
executeQX_orig(zovaru.homflyCommand .. " option pop")
captureQX(zovaru.homflyCommand .. " legacy")
