'''logind as python-dbusmock's own template plays it, but for Inhibit, which answers as the test
tells it through the mock's SetInhibitAnswer: at once (the default), after a delay, as a real
logind does while it waits for polkit and polkitd starts, or with a refusal, as a real logind
refuses a user without an active local session.

The delayed answer leaves the mock free meanwhile, so that ListInhibitors shows what is held
while a request is pending. InhibitRequests counts the requests that came, answered or not.
'''

import dbus
from gi.repository import GLib

from dbusmock import MOCK_IFACE
from dbusmock.templates import logind as stock
from dbusmock.templates.logind import *  # noqa: F401,F403 -- every other method as the stock template has it

answer = {'delay_ms': 0, 'refusal': ''}
requests = {'inhibit': 0}


def load(mock, parameters):
    stock.load(mock, parameters)


@dbus.service.method(MAIN_IFACE, in_signature='ssss', out_signature='h',  # noqa: F405
                     async_callbacks=('reply', 'refuse'))
def Inhibit(self, what, who, why, mode, reply, refuse):
    requests['inhibit'] += 1

    def give():
        if answer['refusal']:
            refuse(dbus.exceptions.DBusException('Access denied', name=answer['refusal']))
        else:
            reply(stock.Inhibit(self, what, who, why, mode))
        return False

    GLib.timeout_add(answer['delay_ms'], give)


@dbus.service.method(MOCK_IFACE, in_signature='us', out_signature='')
def SetInhibitAnswer(_, delay_ms, refusal):
    '''How the next requests are answered: after delay_ms, and refused with the D-Bus error
    named refusal unless it is empty.'''
    answer['delay_ms'] = int(delay_ms)
    answer['refusal'] = str(refusal)


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='u')
def InhibitRequests(_):
    '''How many Inhibit requests came since the mock started.'''
    return dbus.UInt32(requests['inhibit'])
