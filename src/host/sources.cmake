# Sources of src/host, added to the component library.
target_sources(ordwen PRIVATE)
