/*
 * Defines the shapes' out-of-line members, the scale overloads and describe, which adds up a
 * shape's area and two integers.
 */
#include "shapes.h"

#include <type_traits>

namespace geo {

Shape::~Shape() = default;

int Shape::sides() const { return 0; }

Square::Square(double side) : side_(side) {}

double Square::area() const { return side_ * side_; }

int Square::sides() const { return 4; }

double Circle::area() const { return 3.0 * radius_ * radius_; }

int scale(int value) { return value * 2; }

double scale(double value) {
  // Needs C++17: a unit parsed as C++14 loses this body.
  static_assert(std::is_standard_layout_v<Square> || true);
  return twice(value);
}

double describe(const Shape& shape) {
  // The qualified call bypasses virtual dispatch, so n is 0 even for a Square.
  int n = shape.Shape::sides();
  return shape.area() + n + clampAdd(n, 1);
}

}  // namespace geo
