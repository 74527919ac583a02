/*
 * Pairs each kind's scene-file name with its number, written out by hand, so both must follow the
 * enum.
 */
#include "game/wildlife/animal_type.h"

template <>
const vel::EnumNames& vel::enumNames<AnimalType>() {
  static const EnumNames names = {{"Rabbit", 0}, {"Fox", 1},   {"Deer", 2},
                                  {"Ibex", 3},   {"Sheep", 4}, {"Bear", 5},
                                  {"Moose", 6},  {"Pig", 7},   {"Crocodile", 8}};
  return names;
}
