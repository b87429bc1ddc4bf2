#include "lib/design/designdocument.h"

#include <utility>
#include <vector>

DesignDocument::Subscription::Subscription(std::weak_ptr<std::map<std::uint64_t, Observer>> o,
                                           std::uint64_t i)
    : observers(std::move(o)), id(i)
{
}

DesignDocument::Subscription::Subscription(Subscription&& other) noexcept
    : observers(std::move(other.observers)), id(other.id)
{
    other.id = 0;
}

DesignDocument::Subscription& DesignDocument::Subscription::operator=(Subscription&& other) noexcept
{
    if (this != &other) {
        reset();
        observers = std::move(other.observers);
        id = other.id;
        other.id = 0;
    }
    return *this;
}

DesignDocument::Subscription::~Subscription()
{
    reset();
}

void DesignDocument::Subscription::reset()
{
    if (std::shared_ptr<std::map<std::uint64_t, Observer>> map = observers.lock())
        map->erase(id);
    observers.reset();
    id = 0;
}

DesignDocument::DesignDocument(Setup design, bool saved)
    : observers(std::make_shared<std::map<std::uint64_t, Observer>>())
{
    history.start(History::Entry{std::move(design), {}, -1, std::string()}, saved);
}

bool DesignDocument::apply(const DesignCommand& command, std::string* message)
{
    Setup after = setup();
    const std::string label = command.label(after);
    if (!command.applyTo(after, message))
        return false;
    if (after == setup())
        return true;
    history.record(History::Entry{std::move(after), {}, -1, label});
    changed();
    return true;
}

bool DesignDocument::undo()
{
    if (!history.undo())
        return false;
    changed();
    return true;
}

bool DesignDocument::redo()
{
    if (!history.redo())
        return false;
    changed();
    return true;
}

void DesignDocument::reset(Setup design, bool saved)
{
    history.start(History::Entry{std::move(design), {}, -1, std::string()}, saved);
    changed();
}

DesignDocument::Subscription DesignDocument::subscribe(Observer observer)
{
    const std::uint64_t id = nextId++;
    (*observers)[id] = std::move(observer);
    return Subscription(observers, id);
}

void DesignDocument::changed()
{
    ++rev;
    // An observer may end its own or another subscription while it is told:
    // each is called from a copy, and only while it is still subscribed.
    std::vector<std::uint64_t> ids;
    for (const auto& entry : *observers)
        ids.push_back(entry.first);
    for (std::uint64_t id : ids) {
        auto it = observers->find(id);
        if (it == observers->end())
            continue;
        const Observer call = it->second;
        call(*this);
    }
}
