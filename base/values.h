// Numbers and sizes read from text (command-line values), by one strict rule for every program:
// nothing around them (no spaces), plain digits (no sign, exponent or hexadecimal), a lower-case x
// between the sides of a size. Each reader returns false, and sets nothing, for any other text.
#pragma once

// Plain digits (leading zeros allowed) naming a number from low to high.
bool readWhole(const char* text, int low, int high, int& value);
// A plain decimal, digits with at most one point before, among or after them ("2", "1.5", ".5",
// "2."), from low to high: the nearest double to the decimal written.
bool readDecimal(const char* text, double low, double high, double& value);
// Whether text is such a decimal, whatever its value.
bool plainDecimal(const char* text);
// WIDTHxHEIGHT: two whole numbers from 16 to 16384 joined by a lower-case x.
bool readSize(const char* text, int& width, int& height);
