#include "main_settings.h"

T_Main_Settings Main_Settings;
