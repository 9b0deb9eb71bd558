'''Desktop session manager mock: inhibitions

An application asks with Inhibit and ends with Uninhibit; IsInhibited answers whether an
inhibition with any of the given flags is held, as the desktop asks before it blanks the screen.

A hung session: while the file named by TILL_SESSION_HOLD_FILE exists, Inhibit gives no answer
(and the mock answers nothing else meanwhile). After a minute it gives up holding, removes the
file and answers, so that a caller that waits for it is seen to have waited.
'''

import os
import time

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
    hold = os.environ.get('TILL_SESSION_HOLD_FILE', '')
    deadline = time.monotonic() + 60
    while hold and os.path.exists(hold):
        if time.monotonic() > deadline:
            os.remove(hold)
            break
        time.sleep(0.01)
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
