"""Which processes hold connections to an XSession's X server, through the
X-Resource extension (the server knows each local client's pid)."""

from Xlib.ext import res


def connections_of(session, pid):
    """How many connections process `pid` holds to the X server now."""
    reply = session.xserver.connection.res_query_client_ids(
        [{"client": 0, "mask": res.LocalClientPIDMask}])
    return sum(1 for entry in reply.ids if list(entry.value) == [pid])
