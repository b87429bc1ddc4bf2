/*
 * Stores the items of a page in the order they are added and finds paths or texts by exact role,
 * skipping items of other kinds.
 */
#include "lib/render/figure.h"

#include <utility>

Figure::Figure(double width, double height) : width_(width), height_(height) {}

void Figure::add(Item item)
{
    items_.push_back(std::move(item));
}

// The pointers lead into items_, so a later add may move the items and leave them dangling;
// collect them again after adding.
std::vector<const Figure::Path*> Figure::paths(const Role& role) const
{
    std::vector<const Path*> found;
    for (const Item& item : items_)
        if (const Path* p = std::get_if<Path>(&item); p && p->role == role)
            found.push_back(p);
    return found;
}

std::vector<const Figure::Text*> Figure::texts(const Role& role) const
{
    std::vector<const Text*> found;
    for (const Item& item : items_)
        if (const Text* t = std::get_if<Text>(&item); t && t->role == role)
            found.push_back(t);
    return found;
}
