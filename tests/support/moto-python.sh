# Sourced by the scripts that start moto: makes `python3` on PATH one that imports moto's server,
# or stops the script with what to do. Debian 12's own Python takes no pip installs, so moto
# usually lives in a virtual environment of its own:
#   CAIRNBOX_MOTO_VENV=FOLDER   that environment (its bin/ goes first on PATH)
# Without it, python3 on PATH is used when it has moto, and ~/.venvs/moto otherwise.
if [[ -n ${CAIRNBOX_MOTO_VENV:-} ]]; then
    moto_venv=$CAIRNBOX_MOTO_VENV
    moto_missing="CAIRNBOX_MOTO_VENV names $moto_venv, whose python3 cannot import moto.server"
elif python3 -c 'import moto.server' 2>/dev/null; then
    moto_venv=
else
    moto_venv=$HOME/.venvs/moto
    moto_missing="neither python3 on PATH nor $moto_venv/bin/python3 can import moto.server"
fi
if [[ -n $moto_venv ]]; then
    if "$moto_venv/bin/python3" -c 'import moto.server' 2>/dev/null; then
        export PATH=$moto_venv/bin:$PATH
    else
        cat >&2 <<MISSING
moto is missing: $moto_missing.
The S3 tests need it. Put it in a virtual environment (Debian 12's python3 refuses pip):
    python3 -m venv ~/.venvs/moto && ~/.venvs/moto/bin/pip install 'moto[server]'
(python3 -m venv needs Debian's python3-venv), or name another one in CAIRNBOX_MOTO_VENV.
MISSING
        exit 1
    fi
fi
unset moto_venv moto_missing
