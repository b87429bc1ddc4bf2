/*
 * Keeps the items of a picture in the order they were added; texts() returns pointers into that
 * list, which a later add() may invalidate.
 */
#include "lib/render/PlotScene.h"

#include <utility>

PlotScene::PlotScene(int width, int height) : width_(width), height_(height) {}

void PlotScene::add(Item item)
{
    items_.push_back(std::move(item));
}

std::vector<const PlotScene::Text*> PlotScene::texts() const
{
    std::vector<const Text*> result;
    for (const Item& item : items_)
        if (const Text* text = std::get_if<Text>(&item))
            result.push_back(text);
    return result;
}
