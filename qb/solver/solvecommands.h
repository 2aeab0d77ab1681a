// Start-up registration of the solve: the script command bodies of the solver rows and the class
// methods the solve owns (copy-back 10, infeasible and exception collection 17 and 18,
// utilisation 20).
#pragma once

void RegisterSolverScriptCommands();
void InstallSolveMethods();   // also declared in solution.h
