#ifndef SHAPES_H
#define SHAPES_H

#include "cycle_a.h"

namespace geo {

class Shape {
 public:
  virtual ~Shape();
  virtual double area() const = 0;
  virtual int sides() const;
};

class Square : public Shape {
 public:
  explicit Square(double side);
  double area() const override;
  int sides() const override;

 private:
  double side_;
};

class Circle final : public Shape {
 public:
  explicit Circle(double radius) : radius_(radius) {}
  double area() const override;

 private:
  double radius_;
};

int scale(int value);
double scale(double value);

// Calls a different overload for each type it is instantiated with.
template <class T>
T twice(T value) {
  return scale(value) + value;
}

// Inline in the header: every unit that includes it sees this body.
inline int clampAdd(int a, int b) { return scale(a + b); }

double describe(const Shape& shape);

}  // namespace geo

#endif
