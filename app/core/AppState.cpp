/*
 * Defines the one gApp object, which starts with its declared defaults.
 */
#include "core/AppState.h"

AppState gApp;
