// The fault sweeps over one document: each reads the document through the
// host's whole calling order (host_sequence.h) once per fault and returns a
// description of every run that broke a rule (empty: all held).
//
// A fault the module passes over without a failure result must not have
// changed the main flow's output: a lost record reported as success is a
// fault too.  Large documents are sampled densely rather than byte by byte.
#pragma once

#include <string>
#include <vector>

#include "documents.h"

namespace awrobust {

using Breaks = std::vector<std::string>;

Breaks sweepAllocations(const Document &document);    // each allocation fails, alone and onwards
Breaks sweepReadFailures(const Document &document);   // a read fails at each byte
Breaks sweepTells(const Document &document);          // each tell fails, alone and onwards
Breaks sweepSeeks(const Document &document);          // each seek fails, alone and onwards
Breaks sweepShortReads(const Document &document);     // reads of 1 to 1000 bytes give the same output
Breaks sweepGivingUp(const Document &document);       // the host frees the context after each call
Breaks sweepInterleaving(const Document &document);   // blocks, objects and links between the fills
Breaks sweepHostVariations(const Document &document); // wrong sizes, flags, no window, refused fonts

// The breaks as one text for a test's message.
std::string describe(const Breaks &breaks);

} // namespace awrobust
