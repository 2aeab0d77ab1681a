// The four process-wide run flags through which the flow machinery tells the translator steps
// which command file to write and whether to start it anew or append to it.
#pragma once

// The steps write into "model.imp" instead of their package's own file.
extern bool combinedOutput;
// The next output file a step opens is created anew instead of appended to.
extern bool freshOutput;
// The refresh names more than one package.
extern bool multiPackageRequest;
// A flow of this multi-package run has finished.
extern bool packageAlreadyRun;

// Clears all four; the flow machinery does it before and after every run.
void ClearRunFlags();
