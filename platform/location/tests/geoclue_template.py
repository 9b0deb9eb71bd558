'''GeoClue2 mock

The manager hands out one client; the client starts when the agent's answer (set by the test
through the mock interface) allows it, and the test emits fixes that the client announces with
LocationUpdated as the service does.
'''

import dbus
import dbus.service
from dbusmock import mockobject

BUS_NAME = 'org.freedesktop.GeoClue2'
MAIN_OBJ = '/org/freedesktop/GeoClue2/Manager'
MAIN_IFACE = 'org.freedesktop.GeoClue2.Manager'
SYSTEM_BUS = True

CLIENT_IFACE = 'org.freedesktop.GeoClue2.Client'
LOCATION_IFACE = 'org.freedesktop.GeoClue2.Location'
MOCK_IFACE = 'org.freedesktop.GeoClue2.Mock'
CLIENT_PATH = '/org/freedesktop/GeoClue2/Client/1'

state = {'allowed': True, 'fixes': 0}


def load(mock, parameters):
    mock.AddProperties(MAIN_IFACE, {
        'InUse': dbus.Boolean(False),
        'AvailableAccuracyLevel': dbus.UInt32(8),
    })


def _client():
    return mockobject.objects[CLIENT_PATH]


@dbus.service.method(MAIN_IFACE, in_signature='', out_signature='o')
def GetClient(self):
    if CLIENT_PATH not in mockobject.objects:
        self.AddObject(CLIENT_PATH, CLIENT_IFACE, {
            'Location': dbus.ObjectPath('/'),
            'DistanceThreshold': dbus.UInt32(0),
            'TimeThreshold': dbus.UInt32(0),
            'DesktopId': dbus.String(''),
            'RequestedAccuracyLevel': dbus.UInt32(0),
            'Active': dbus.Boolean(False),
        }, [])
    return dbus.ObjectPath(CLIENT_PATH)


@dbus.service.method(CLIENT_IFACE, in_signature='', out_signature='')
def Start(self):
    if self.Get(CLIENT_IFACE, 'DesktopId') == '':
        raise dbus.exceptions.DBusException("'DesktopId' property must be set",
                                            name='org.freedesktop.DBus.Error.AccessDenied')
    if not state['allowed']:
        raise dbus.exceptions.DBusException("'%s' disallowed by the agent"
                                            % self.Get(CLIENT_IFACE, 'DesktopId'),
                                            name='org.freedesktop.DBus.Error.AccessDenied')
    self.Set(CLIENT_IFACE, 'Active', dbus.Boolean(True))


@dbus.service.method(CLIENT_IFACE, in_signature='', out_signature='')
def Stop(self):
    self.Set(CLIENT_IFACE, 'Active', dbus.Boolean(False))


@dbus.service.method(MOCK_IFACE, in_signature='b', out_signature='')
def SetAgentAnswer(self, allowed):
    state['allowed'] = bool(allowed)


@dbus.service.method(MOCK_IFACE, in_signature='u', out_signature='')
def SetAvailableAccuracyLevel(self, level):
    mockobject.objects[MAIN_OBJ].Set(MAIN_IFACE, 'AvailableAccuracyLevel', dbus.UInt32(level))


@dbus.service.method(MOCK_IFACE, in_signature='dddt', out_signature='o')
def EmitLocation(self, latitude, longitude, accuracy, seconds):
    '''A fix taken at the given Unix time, announced by the client'''
    client = _client()
    state['fixes'] += 1
    path = '/org/freedesktop/GeoClue2/Client/1/Location/%d' % state['fixes']
    client.AddObject(path, LOCATION_IFACE, {
        'Latitude': dbus.Double(latitude),
        'Longitude': dbus.Double(longitude),
        'Accuracy': dbus.Double(accuracy),
        'Altitude': dbus.Double(-1.7976931348623157e308),
        'Speed': dbus.Double(-1.0),
        'Heading': dbus.Double(-1.0),
        'Description': dbus.String(''),
        'Timestamp': dbus.Struct((dbus.UInt64(seconds), dbus.UInt64(0)), signature='tt'),
    }, [])
    old = client.Get(CLIENT_IFACE, 'Location')
    client.Set(CLIENT_IFACE, 'Location', dbus.ObjectPath(path))
    client.EmitSignal(CLIENT_IFACE, 'LocationUpdated', 'oo', [old, dbus.ObjectPath(path)])
    return dbus.ObjectPath(path)
