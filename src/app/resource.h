#pragma once
// Resource ids of the program.
#define IDI_SETUP 1
#define IDB_SIDEIMAGE 100
