/*
 * Defines the language switch, starting at 0, which selects English.
 */
#include "foundation/helpers/Language.h"

int g_language = 0;
