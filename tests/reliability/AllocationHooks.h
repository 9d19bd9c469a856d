// Makes one chosen allocation of the process fail. Every form of operator new and
// operator delete is replaced, and, where the C library allows it and no sanitizer owns the
// heap, malloc and its relatives as well, so the library's own allocations, those of the C++
// library and those of stdio all count.
#ifndef TARNWICK_TESTS_RELIABILITY_ALLOCATIONHOOKS_H
#define TARNWICK_TESTS_RELIABILITY_ALLOCATIONHOOKS_H

namespace tarnwick::testing {

// Starts counting allocations from 0; the one numbered failAt fails, the others succeed. When
// `lasting`, every allocation from failAt on fails, as when memory has run out, until
// StopFailing.
void ArmAllocationFailure(long failAt, bool lasting = false);
// Lets allocations succeed again while counting goes on.
void StopFailing();
// Counting stops and resumes where it was; allocations made meanwhile always succeed.
void PauseAllocationCounting();
void ResumeAllocationCounting();
void DisarmAllocationFailure();
bool AllocationFailureFired();
// The blocks obtained from operator new and not yet given back, counted whether or not
// failures are armed: a run that ends with more than it began with has leaked.
long LiveBlocks();
// Whether malloc, calloc and realloc are counted too, or only operator new.
bool CountsCAllocations();

}  // namespace tarnwick::testing

#endif
