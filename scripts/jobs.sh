#!/usr/bin/env bash
# Parallel jobs for builds and tests: one per core, but leave memory for the linker.
cores=$(nproc 2>/dev/null || echo 2)
echo $(( cores > 1 ? cores : 1 ))
