#pragma once
// The typed values that the settings component keeps: a kind, numbered as the OLE variant
// type codes number it, and the value.

#include <cstdint>
#include <string>

enum VarType : uint16_t {
  varEmpty = 0,
  varNull = 1,
  varSmallint = 2,
  varInteger = 3,
  varSingle = 4,
  varDouble = 5,
  varCurrency = 6,
  varDate = 7,
  varOleStr = 8,  // wide string
  varError = 10,
  varBoolean = 11,
  varDecimal = 14,
  varShortInt = 16,
  varByte = 17,
  varWord = 18,
  varLongWord = 19,
  varInt64 = 20,
  varString = 0x100,   // 8-bit string
  varUString = 0x102,  // the run-time library's other 8-bit string kind here
  varTypeMask = 0x0FFF,
  varArray = 0x2000,
  varByRef = 0x4000,
};

struct Variant {
  uint16_t type = varEmpty;
  int64_t integer = 0;     // every integer kind
  double real = 0;         // single, double, currency, date-time (days since 30 December 1899)
  bool boolean = false;
  std::string text;        // 8-bit strings
  std::wstring wideText;   // wide strings

  uint16_t basicType() const { return type & varTypeMask; }

  static Variant Empty() { return Variant(); }
  static Variant Integer(int64_t value, uint16_t kind = varInteger) {
    Variant v;
    v.type = kind;
    v.integer = value;
    return v;
  }
  static Variant Real(double value, uint16_t kind = varDouble) {
    Variant v;
    v.type = kind;
    v.real = value;
    return v;
  }
  static Variant Boolean(bool value) {
    Variant v;
    v.type = varBoolean;
    v.boolean = value;
    return v;
  }
  static Variant String(std::string value) {
    Variant v;
    v.type = varString;
    v.text = std::move(value);
    return v;
  }
  static Variant Wide(std::wstring value) {
    Variant v;
    v.type = varOleStr;
    v.wideText = std::move(value);
    return v;
  }
};
