'''Desktop portal mock: inhibitions

Inhibit answers with the path of a request object; the inhibition lasts until the caller calls
Close on that request. IsInhibited (an addition for tests) answers whether one is held.
'''

import dbus
import dbus.service
from dbusmock import mockobject

BUS_NAME = 'org.freedesktop.portal.Desktop'
MAIN_OBJ = '/org/freedesktop/portal/desktop'
MAIN_IFACE = 'org.freedesktop.portal.Inhibit'
SYSTEM_BUS = False

state = {'next': 1, 'held': {}}


def close_request(request):
    state['held'].pop(request.path, None)
    mockobject.objects[MAIN_OBJ].RemoveObject(request.path)


def load(mock, parameters):
    pass


@dbus.service.method(MAIN_IFACE, in_signature='sua{sv}', out_signature='o')
def Inhibit(self, window, flags, options):
    path = f'/org/freedesktop/portal/desktop/request/till/t{state["next"]}'
    state['next'] += 1
    state['held'][path] = (int(flags), str(options.get('reason', '')))
    self.AddObject(path, 'org.freedesktop.portal.Request', {}, [('Close', '', '', close_request)])
    return dbus.ObjectPath(path)


@dbus.service.method(MAIN_IFACE, in_signature='u', out_signature='b')
def IsInhibited(self, flags):
    return dbus.Boolean(any(held & int(flags) for held, _ in state['held'].values()))
