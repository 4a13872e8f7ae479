#pragma once
// Resource numbers shared by resources/quarvel.rc and the renderer. Plain
// defines, because the resource compiler reads this file too. The desk icon
// is number 1 so that it is also the program file's icon.

#define IDI_DESK 1
#define IDI_NOTEPAD 101
#define IDI_WORDPAD 102
#define IDI_PAINT 103
#define IDI_CALC 104
#define IDI_DEFRAG 105
#define IDI_SCANDISK 106
#define IDI_UNLOAD 107
#define IDI_SEARCH 108
#define IDI_ADDSOFT 109
#define IDI_SOUND 110
#define IDI_WEB 111
