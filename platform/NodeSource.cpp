/*
 * Keeps one process-wide node-source factory. makeNodeSource calls it when set, and an empty
 * std::function tests false, so a null factory falls back to udev.
 */
#include "platform/NodeSource.h"

#include "platform/UdevNodeSource.h"

namespace
{
    NodeSource::Factory& installedFactory()
    {
        static NodeSource::Factory factory;
        return factory;
    }
}

void useNodeSource (NodeSource::Factory factory)
{
    installedFactory() = std::move (factory);
}

std::unique_ptr<NodeSource> makeNodeSource()
{
    if (auto& factory = installedFactory())
        return factory();

    return std::make_unique<UdevNodeSource>();
}
