#pragma once
// What the Bluetooth daemon (BlueZ) reports through its object manager, and what the printer link
// reads from it.

#include <QDBusObjectPath>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include "platform/bluetooth_printer.h"

namespace kavro {

// Object path -> interface name -> properties, as GetManagedObjects answers.
using BluezObjects = QMap<QDBusObjectPath, QMap<QString, QVariantMap>>;

// True when an adapter is powered on.
bool bluezPowered(const BluezObjects& objects);
// The paired devices, in object-path order.
QList<PairedBluetoothDevice> bluezPairedDevices(const BluezObjects& objects);

}  // namespace kavro
