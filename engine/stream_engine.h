// The stream engine as its front ends see it: open a source and a target,
// analyse the source, and write a whole copy or a cut of it. A front end
// keeps the facts of the last analysis and the open files between the steps;
// the engine closes the files where a step ends with them.
#pragma once

#include "bytes/engine_errors.h"
#include "exact/exact_cut.h"
#include "faithful/source_analysis.h"
#include "faithful/target_writer.h"
#include "frame_exact/frame_exact_cut.h"
#include "join_files.h"
#include "open_files.h"
