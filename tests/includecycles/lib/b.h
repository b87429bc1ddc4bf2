// b.h alone includes nothing of a.
struct B {};
