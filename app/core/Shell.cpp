/*
 * Holds the one shared hook set, whose handlers all start unset.
 */
#include "core/Shell.h"

ShellHooks gShell;
