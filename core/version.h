// The program's name and version, as the banner, the menu and the
// answerbacks give them.
#pragma once

constexpr char kProductName[] = "Corvane - Dunmore  5 November 1985";
constexpr char kVersion[] = "3.4";
