#pragma once

#include "platform/NodeSource.h"
#include "platform/UdevHandles.h"

/**
    The system's hidraw nodes: listed by udev_enumerate, their arrivals and removals from a
    udev_monitor, each opened as a file and written with one plain write() per report.
*/
class UdevNodeSource final : public NodeSource
{
public:
    bool start() override;
    std::vector<HidrawNode> presentNodes() override;
    int changesDescriptor() const override;
    std::vector<Change> takeChanges() override;
    int open (const HidrawNode& node) override;
    WriteReport reportWriter() const override;

private:
    udev_handles::Udev context;
    udev_handles::Monitor monitor;
};
