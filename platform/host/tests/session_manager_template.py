'''Desktop session manager mock: inhibitions

An application asks with Inhibit and ends with Uninhibit; IsInhibited answers whether an
inhibition with any of the given flags is held, as the desktop asks before it blanks the screen.
'''

import dbus
import dbus.service

BUS_NAME = 'org.gnome.SessionManager'
MAIN_OBJ = '/org/gnome/SessionManager'
MAIN_IFACE = 'org.gnome.SessionManager'
SYSTEM_BUS = False

state = {'next': 1, 'held': {}}


def load(mock, parameters):
    pass


@dbus.service.method(MAIN_IFACE, in_signature='susu', out_signature='u')
def Inhibit(self, app_id, toplevel_xid, reason, flags):
    cookie = state['next']
    state['next'] += 1
    state['held'][cookie] = int(flags)
    return dbus.UInt32(cookie)


@dbus.service.method(MAIN_IFACE, in_signature='u', out_signature='')
def Uninhibit(self, cookie):
    state['held'].pop(int(cookie), None)


@dbus.service.method(MAIN_IFACE, in_signature='u', out_signature='b')
def IsInhibited(self, flags):
    return dbus.Boolean(any(held & int(flags) for held in state['held'].values()))
