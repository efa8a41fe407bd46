# Included by CTest after the discovered tests are defined: the longest tests start first, so that
# a run on a fresh clone (no timings of an earlier run yet) does not end waiting for one of them.
set_tests_properties(
  Soak.AHundredThousandFramesKeepMemoryFlatAndLeakNoDescriptor
  KillWhileWriting.SaveFilesScreenshotsAndCopiesAreAlwaysWhole
  KillWhileWriting.GameSavesWrittenInALoopAlwaysLoad
  PROPERTIES COST 1000)
