// The kinds of wild animal the player hunts. The numbers are stored in scene data.
#pragma once

#include <cstdint>

#include "platform/binding.h"

enum class AnimalType : std::int32_t {
  Rabbit = 0,
  Fox,
  Deer,
  Ibex,
  Sheep,
  Bear,
  Moose,
  Pig,
  Crocodile
};

// The kind names that scene files may use in place of the numbers.
template <>
const vel::EnumNames& vel::enumNames<AnimalType>();
