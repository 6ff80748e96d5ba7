// The text report of one loaded model for the --model-info tool: totals, extents and
// every material, one item a line, floats with six decimals.
#pragma once
#include <cstdio>
#include "models/model.h"

// Writes the report of m to out. 0 when it was written, 1 when writing failed.
int model_info_print(const model_record *m, FILE *out);
