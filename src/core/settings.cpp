/*
 * Defines the one settings record shared by the whole process.
 */
#include "settings.h"

TSettings Settings;
