'''BlueZ mock with Bluetooth LE printers

The bluez5 template of python-dbusmock, plus printers that advertise service 18F0 and carry
its GATT objects: characteristic 2AF1 (write) and 2AF0 (notify); and portable onyx printers that
advertise the maker's manufacturer data and carry the transparent-UART service, whose input
characteristic answers a status request (ESC ACK SOH) with a status notification. Extra
org.bluez.Mock methods let a test add printers, make them advertise, notify, switch the adapter's
power and read back what was written.
'''

import dbus

from dbusmock import OBJECT_MANAGER_IFACE, mockobject
from dbusmock.templates.bluez5 import *  # noqa: F401,F403 (BUS_NAME, MAIN_OBJ, load, ...)
from dbusmock.templates import bluez5

ONYX_SERVICE = '49535343-fe7d-4ae5-8fa9-9fafd205e455'
ONYX_OUTPUT = '49535343-8841-43f4-a8d4-ecbe34729bb3'
ONYX_INPUT = '49535343-1e4d-4bd9-ba61-23c647249616'
ONYX_STATUS_REQUEST = bytes([0x1B, 0x06, 0x01])
ONYX_STATUS = [0x23, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00]
GATT_SERVICE_IFACE = 'org.bluez.GattService1'
GATT_CHARACTERISTIC_IFACE = 'org.bluez.GattCharacteristic1'
BASE = '-0000-1000-8000-00805f9b34fb'


def _changed(obj, iface, props):
    for key, value in props.items():
        obj.props[iface][key] = value
    obj.EmitSignal(dbus.PROPERTIES_IFACE, 'PropertiesChanged', 'sa{sv}as', [iface, props, []])


def _added(path, interfaces):
    mockobject.objects['/'].EmitSignal(OBJECT_MANAGER_IFACE, 'InterfacesAdded', 'oa{sa{sv}}',
                                       [dbus.ObjectPath(path), interfaces])


def _connect(device):
    if device.props[bluez5.DEVICE_IFACE]['Connected']:
        raise dbus.exceptions.DBusException('Already Connected',
                                            name='org.bluez.Error.AlreadyConnected')
    _changed(device, bluez5.DEVICE_IFACE, {
        'Connected': dbus.Boolean(True, variant_level=1),
        'ServicesResolved': dbus.Boolean(True, variant_level=1),
    })


def _disconnect(device):
    _changed(device, bluez5.DEVICE_IFACE, {
        'Connected': dbus.Boolean(False, variant_level=1),
        'ServicesResolved': dbus.Boolean(False, variant_level=1),
    })


def _write_value(characteristic, value, _options):
    if not characteristic.device_connected():
        raise dbus.exceptions.DBusException('Not connected', name='org.bluez.Error.NotConnected')
    characteristic.written.append(bytes(value))
    characteristic.on_write(bytes(value))


def _read_value(characteristic, _options):
    return dbus.Array(characteristic.props[GATT_CHARACTERISTIC_IFACE]['Value'], signature='y')


def _start_notify(characteristic):
    _changed(characteristic, GATT_CHARACTERISTIC_IFACE,
             {'Notifying': dbus.Boolean(True, variant_level=1)})


def _stop_notify(characteristic):
    _changed(characteristic, GATT_CHARACTERISTIC_IFACE,
             {'Notifying': dbus.Boolean(False, variant_level=1)})


def _add_characteristic(device_path, service_path, number, uuid, flags):
    path = f'{service_path}/char{number:04x}'
    props = {
        'UUID': dbus.String(uuid, variant_level=1),
        'Service': dbus.ObjectPath(service_path, variant_level=1),
        'Flags': dbus.Array(flags, signature='s', variant_level=1),
        'Value': dbus.Array([], signature='y', variant_level=1),
        'Notifying': dbus.Boolean(False, variant_level=1),
        'MTU': dbus.UInt16(185, variant_level=1),
    }
    mockobject.objects['/'].AddObject(path, GATT_CHARACTERISTIC_IFACE, props, [
        ('WriteValue', 'aya{sv}', '', _write_value),
        ('ReadValue', 'a{sv}', 'ay', _read_value),
        ('StartNotify', '', '', _start_notify),
        ('StopNotify', '', '', _stop_notify),
    ])
    characteristic = mockobject.objects[path]
    characteristic.written = []
    characteristic.on_write = lambda _value: None
    device = mockobject.objects[device_path]
    characteristic.device_connected = lambda: bool(device.props[bluez5.DEVICE_IFACE]['Connected'])
    _added(path, {GATT_CHARACTERISTIC_IFACE: props})


def _add_service(mock, path, uuid):
    device = mockobject.objects[path]
    device.AddMethods(bluez5.DEVICE_IFACE, [('Connect', '', '', _connect),
                                            ('Disconnect', '', '', _disconnect)])
    service_path = path + '/service0010'
    service_props = {
        'UUID': dbus.String(uuid, variant_level=1),
        'Device': dbus.ObjectPath(path, variant_level=1),
        'Primary': dbus.Boolean(True, variant_level=1),
    }
    mock.AddObject(service_path, GATT_SERVICE_IFACE, service_props, [])
    _added(service_path, {GATT_SERVICE_IFACE: service_props})
    return service_path


@dbus.service.method(bluez5.BLUEZ_MOCK_IFACE, in_signature='sssay', out_signature='s')
def AddOnyxPrinter(self, adapter_device_name, device_address, name, manufacturer_data):
    '''A portable onyx printer: the maker's data (company first), its service and characteristics'''
    path = bluez5.AddDevice(self, adapter_device_name, device_address, name)
    service_path = _add_service(self, path, ONYX_SERVICE)
    _add_characteristic(path, service_path, 0x11, ONYX_OUTPUT, ['write', 'write-without-response'])
    _add_characteristic(path, service_path, 0x13, ONYX_INPUT, ['notify'])
    output = mockobject.objects[service_path + '/char0011']
    status = mockobject.objects[service_path + '/char0013']

    def answer(value):
        if ONYX_STATUS_REQUEST in value:
            _changed(status, GATT_CHARACTERISTIC_IFACE,
                     {'Value': dbus.Array(ONYX_STATUS, signature='y', variant_level=1)})

    output.on_write = answer
    data = bytes(manufacturer_data)
    company = data[0] | (data[1] << 8)
    _changed(mockobject.objects[path], bluez5.DEVICE_IFACE, {
        'ManufacturerData': dbus.Dictionary(
            {dbus.UInt16(company): dbus.Array(list(data[2:]), signature='y', variant_level=1)},
            signature='qv', variant_level=1),
        'RSSI': dbus.Int16(-60, variant_level=1),
    })
    return path


@dbus.service.method(bluez5.BLUEZ_MOCK_IFACE, in_signature='sss', out_signature='s')
def AddPrinter(self, adapter_device_name, device_address, name):
    '''A device advertising service 18F0 with its GATT service and two characteristics'''
    path = bluez5.AddDevice(self, adapter_device_name, device_address, name)
    service_path = _add_service(self, path, '000018f0' + BASE)
    _add_characteristic(path, service_path, 0x11, '00002af1' + BASE,
                        ['write', 'write-without-response'])
    _add_characteristic(path, service_path, 0x13, '00002af0' + BASE, ['notify'])
    # The first advertisement, now with the service it announces.
    _changed(mockobject.objects[path], bluez5.DEVICE_IFACE, {
        'UUIDs': dbus.Array(['000018f0' + BASE], signature='s', variant_level=1),
        'RSSI': dbus.Int16(-79, variant_level=1),
    })
    return path


@dbus.service.method(bluez5.BLUEZ_MOCK_IFACE, in_signature='on', out_signature='')
def Advertise(_self, device_path, rssi):
    '''One advertisement heard from the device'''
    _changed(mockobject.objects[device_path], bluez5.DEVICE_IFACE,
             {'RSSI': dbus.Int16(rssi, variant_level=1)})


@dbus.service.method(bluez5.BLUEZ_MOCK_IFACE, in_signature='oay', out_signature='')
def Notify(_self, characteristic_path, value):
    '''A value notified by the characteristic'''
    _changed(mockobject.objects[characteristic_path], GATT_CHARACTERISTIC_IFACE,
             {'Value': dbus.Array(value, signature='y', variant_level=1)})


@dbus.service.method(bluez5.BLUEZ_MOCK_IFACE, in_signature='o', out_signature='aay')
def Written(_self, characteristic_path):
    '''Every value written to the characteristic, in order'''
    return [dbus.Array(list(v), signature='y') for v in mockobject.objects[characteristic_path].written]


@dbus.service.method(bluez5.BLUEZ_MOCK_IFACE, in_signature='sb', out_signature='')
def SetPowered(_self, adapter_device_name, powered):
    '''Switches the adapter on or off'''
    _changed(mockobject.objects['/org/bluez/' + adapter_device_name], bluez5.ADAPTER_IFACE,
             {'Powered': dbus.Boolean(powered, variant_level=1)})


def load(mock, parameters):
    bluez5.load(mock, parameters)
