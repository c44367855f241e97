// Pelmora C++ header
#pragma once
