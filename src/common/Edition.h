#pragma once

// The two editions built from one source tree. The full edition serves every IDE generation
// and keeps setting strings as UTF-16; the classic edition recognises a BDS release by its
// version number, keeps setting strings as 8-bit text and lays its window out for 120 dpi.
enum class SetupEdition { Full, Classic };
