/*
 * Defines the global g_language, already 0 before any dynamic initialisation runs.
 */
#include "model/Language.h"

int g_language = 0;
