# The one appstreamcli finding the packaging tests let pass: the project has
# no published homepage to name yet. AppStream 1.0 warns of that; 0.16
# neither warns nor knows the tag. Once there is a homepage, give the
# metainfo a <url type="homepage"> and drop this file and its counterpart in
# debian/tests/installed-files.
function(appstream_overrides appstreamcli out_var)
    execute_process(COMMAND "${appstreamcli}" --version OUTPUT_VARIABLE version_text)
    string(REGEX MATCH "[0-9]+\\.[0-9]+(\\.[0-9]+)?" version "${version_text}")
    set(overrides)
    if(version VERSION_GREATER_EQUAL 1.0)
        set(overrides --override=url-homepage-missing=info)
    endif()
    set(${out_var} ${overrides} PARENT_SCOPE)
endfunction()
