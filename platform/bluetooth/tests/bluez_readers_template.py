'''BlueZ mock with Bluetooth LE card readers

The printers' template (every method of it stays available), plus DEZ+ card readers that
advertise their reader service and carry its GATT objects: the data characteristic, written
with stuffed frames and notifying the reader's bytes, and for the readers that can be woken
the wake and state characteristics. Writes are recorded; a test notifies the reader's answers.
'''

import os
import sys

import dbus

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from bluez_printers_template import *  # noqa: F401,F403,E402 (the printers' methods and load)
import bluez_printers_template as printers  # noqa: E402
from dbusmock import mockobject  # noqa: E402
from dbusmock.templates import bluez5  # noqa: E402

READER_WAKE = '4e6efab4-7028-49d4-8458-95e69a93607d'
READER_STATE = 'd329a8cb-b872-4c13-971b-72bca85ef0cd'
POWERED_ON = [0x31, 0x00, 0x00, 0x00]


@dbus.service.method(bluez5.BLUEZ_MOCK_IFACE, in_signature='sssss', out_signature='s')
def AddDezReader(self, adapter_device_name, device_address, name, service_uuid, data_uuid):
    '''A DEZ+ reader: its service and data characteristic (char0011); with a wake service also
    the wake (char0013) and state (char0015) characteristics, the state saying powered on'''
    path = bluez5.AddDevice(self, adapter_device_name, device_address, name)
    service_path = printers._add_service(self, path, service_uuid.lower())
    printers._add_characteristic(path, service_path, 0x11, data_uuid.lower(),
                                 ['write', 'write-without-response', 'notify'])
    if data_uuid.lower() != '06d1e5e7-79ad-4a71-8faa-373789f7d93c':
        printers._add_characteristic(path, service_path, 0x13, READER_WAKE, ['write'])
        printers._add_characteristic(path, service_path, 0x15, READER_STATE, ['read', 'notify'])
        state = mockobject.objects[service_path + '/char0015']
        printers._changed(state, printers.GATT_CHARACTERISTIC_IFACE,
                          {'Value': dbus.Array(POWERED_ON, signature='y', variant_level=1)})
    printers._changed(mockobject.objects[path], bluez5.DEVICE_IFACE, {
        'UUIDs': dbus.Array([service_uuid.lower()], signature='s', variant_level=1),
        'RSSI': dbus.Int16(-55, variant_level=1),
    })
    return path
