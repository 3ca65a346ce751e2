#pragma once

#include "referee/core/field.h"

#include <initializer_list>

namespace tincta {

// A small field written as rows of colour digits, top row first.
Field fieldFromRows(std::initializer_list<const char *> rows);

// A full field of colours 1..colours drawn from the standard generator
// seeded with `seed`; few colours make large regions with long borders,
// which is where floods go wrong.
Field seededField(unsigned seed, int colours = kColours);

}  // namespace tincta
